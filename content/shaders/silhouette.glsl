// A mesh in plain white. With DEPTH_FILTER, only where the camera sees it.
#include "common.glsl"

varying vec4 clip;

#ifdef VERTEX
void main() {
    gl_Position = clip = ToClip(WorldPosition());
}
#else
uniform sampler2D _CameraDepth;

void main() {
#ifdef DEPTH_FILTER
    // The mask's pixels are not the picture's, so a surface needs some slack against itself.
    float depth = texture(_CameraDepth, clip.xy / clip.w * 0.5 + 0.5).r;
    if (clip.w > 1.02 * nearClip * farClip / mix(farClip, nearClip, depth)) discard;
#endif
    outColor = vec4(1.0);
}
#endif
