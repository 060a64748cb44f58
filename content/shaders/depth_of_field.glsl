#include "screen.glsl"

#ifdef FRAGMENT
uniform sampler2D _CameraDepth;
uniform vec3 _Lens;  // x: focus distance; y: radius of the blur at infinity, in picture heights; z: number of taps

float BlurAt(vec2 at) {
    float away = nearClip * farClip / mix(farClip, nearClip, textureLod(_CameraDepth, at, 0.0).r);
    return min(abs(away - _Lens.x) / away * _Lens.y, 0.02);
}

void main() {
    const float kGoldenAngle = 2.399963;
    vec2 size = vec2(textureSize(_MainTex, 0));
    float blur = BlurAt(uv);
    vec4 sum = vec4(texture(_MainTex, uv).rgb, 1.0);
    for (float tap = 1.0; tap <= _Lens.z; ++tap) {
        float radius = blur * sqrt(tap / _Lens.z);
        vec2 at = uv + vec2(cos(tap * kGoldenAngle) * size.y / size.x, sin(tap * kGoldenAngle)) * radius;
        // What is sharp must not bleed into its blurred surroundings.
        sum += vec4(textureLod(_MainTex, at, 0.0).rgb, 1.0) * step(radius * 0.5, BlurAt(at));
    }
    outColor = vec4(sum.rgb / sum.a, 1.0);
}
#endif
