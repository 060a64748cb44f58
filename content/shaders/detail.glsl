// Ground detail merged into one mesh for each sector: the tint rides in the tangents, with the light of its place baked
// in, and the detail thins out from the first distance of "_DetailFadeRange" to the second, so the end of a sector's
// mesh is never seen.
#include "common.glsl"

uniform vec4 _Color;
uniform vec4 _DetailFadeRange;
uniform vec3 _TimeOfDayWorldTint;

varying vec4 color;
varying vec3 position;

#ifdef VERTEX
void main() {
    position = WorldPosition();
    gl_Position = ToClip(position);
    color = vec4(inTangent.rgb * _TimeOfDayWorldTint, 1.0) * inColor * _Color;
}
#else
void main() {
    float away = distance(position.xz, eyePosition.xz);
    float shown = 1.0 - smoothstep(_DetailFadeRange.x, _DetailFadeRange.y, away);
    if (Hash(floor(position * 37.0)) >= shown) discard;
    outColor = vec4(mix(color.rgb, fogColor, FogAt(position)), 1.0);
}
#endif
