// A bullet hole: a dark middle in a torn rim, from which cracks may run.
#include "common.glsl"
#include "light_around.glsl"

uniform vec4 _Color;  // of the rim and the cracks
uniform vec3 _HoleColor;
uniform float _HoleSize;    // as a part of the whole
uniform float _Raggedness;  // 0 is a round rim, 1 a star
uniform float _Cracks;      // how many

varying vec2 fromCenter;
varying vec4 lightAndFog;

#ifdef VERTEX
void main() {
    vec3 position = WorldPosition();
    gl_Position = ToClip(position);
    fromCenter = inUv * 2.0 - 1.0;
    lightAndFog = vec4(LightAround(position), FogAt(position));
}
#else
void main() {
    float radius = length(fromCenter);
    float edge = fwidth(radius);
    float tear = Noise(fromCenter / max(radius, 1e-3) * 3.5 + 9.0);

    float holeEnd = _HoleSize * (1.0 - 0.3 * _Raggedness * tear);
    float rimEnd = mix(_Cracks > 0.0 ? 0.4 : 1.0, _HoleSize, _Raggedness * tear);
    float hole = 1.0 - smoothstep(holeEnd - edge, holeEnd + edge, radius);
    float rim = 1.0 - smoothstep(holeEnd, rimEnd + edge, radius);
    if (_Cracks > 0.0) {
        float offCrack = abs(sin(0.5 * _Cracks * atan(fromCenter.y, fromCenter.x) + 1.5 * tear)) * radius;
        rim = max(rim, (1.0 - smoothstep(0.0, 0.12, offCrack)) * (1.0 - smoothstep(0.4, 1.0, radius)));
    }

    vec3 ink = mix(_Color.rgb, _HoleColor, hole) * lightAndFog.rgb;
    outColor = vec4(mix(ink, fogColor, lightAndFog.a), max(hole, min(1.6 * rim, 1.0) * _Color.a));
}
#endif
