// OUTLINE and FILL shape a blurred mask; COMPOSITE lays that shape over the picture.
#include "screen.glsl"

#ifdef FRAGMENT
uniform sampler2D _OccludeMap;
uniform vec4 _Color;

void main() {
    vec4 source = texture(_MainTex, uv);
    float mask = texture(_OccludeMap, uv).r;
#if defined(OUTLINE)
    outColor = vec4(smoothstep(0.0, 0.25, source.r) * (1.0 - mask));
#elif defined(FILL)
    outColor = source;
#else
    outColor = vec4(mix(source.rgb, _Color.rgb, mask * _Color.a), source.a);
#endif
}
#endif
