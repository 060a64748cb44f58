#include "screen.glsl"

#ifdef FRAGMENT
uniform vec4 _Color;

void main() {
    outColor = texture(_MainTex, uv) * color * _Color;
#ifdef INVERT
    outColor.rgb = vec3(1.0) - outColor.rgb;
#endif
}
#endif
