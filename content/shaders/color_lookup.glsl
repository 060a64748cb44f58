// The table is a strip of square slices: red runs across a slice, green up it, and blue from slice to slice.
#include "screen.glsl"

#ifdef FRAGMENT
uniform sampler2D _Table;
uniform float _Contribution;

void main() {
    vec3 before = texture(_MainTex, uv).rgb;
    float size = float(textureSize(_Table, 0).y);
    vec3 at = before * (size - 1.0);
    float slice = min(floor(at.b), size - 2.0);
    vec2 first = (at.rg + vec2(slice * size, 0.0) + 0.5) / vec2(size * size, size);
    vec3 after = mix(textureLod(_Table, first, 0.0).rgb, textureLod(_Table, first + vec2(1.0 / size, 0.0), 0.0).rgb,
                     at.b - slice);
    outColor = vec4(mix(before, after, _Contribution), 1.0);
}
#endif
