// The halo round a light: a unit quad turned to the eye, and drawn a little in front so that the lamp does not cut it.
#include "common.glsl"

varying vec2 offset;
varying vec4 color;

#ifdef VERTEX
void main() {
    vec3 centre = vec4(0.0, 0.0, 0.0, 1.0) * inPlacement;
    float radius = inPlacement[0].x;
    offset = inPosition.xy * 2.0 - 1.0;
    color = vec4(inTint.rgb, inTint.a * (1.0 - FogAt(centre)));
    centre += normalize(eyePosition - centre) * radius * 0.5;
    gl_Position = ToClip(centre + (eyeRight * offset.x + eyeUp.xyz * offset.y) * radius);
}
#else
void main() {
    float nearness = max(1.0 - length(offset), 0.0);
    outColor = vec4(color.rgb, color.a * nearness * nearness * (0.35 + 0.6 * nearness * nearness));
}
#endif
