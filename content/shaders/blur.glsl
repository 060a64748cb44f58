// A bell-shaped blur along AXIS.
#include "screen.glsl"

#ifdef FRAGMENT
uniform vec4 _Parameter;  // x: the spread, in pixels

void main() {
    const float kWeights[5] = float[](0.227, 0.1945, 0.1216, 0.0541, 0.0163);
    vec2 stride = AXIS * 0.4 * _Parameter.x / vec2(textureSize(_MainTex, 0));
    outColor = vec4(0.0);
    for (int i = -4; i <= 4; ++i) outColor += texture(_MainTex, uv + stride * float(i)) * kWeights[abs(i)];
}
#endif
