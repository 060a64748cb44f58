// Particles and ribbons. Their vertices arrive in the world, on the centre or the line, and are moved apart here.
// Defines: RIBBON, LIT.
#include "common.glsl"
#include "light_around.glsl"

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Softness;    // the part of the radius over which the edge fades
uniform float _Raggedness;  // 0 is a disc, 1 a torn puff
uniform float _Glow;        // 0 hides what lies behind, 1 adds to it

varying vec4 color;
varying vec2 uv;
varying float seed;

#ifdef VERTEX
vec3 Across(vec3 direction, vec3 toEye) {
    vec3 across = cross(direction, toEye);
    return dot(across, across) > 1e-12 ? normalize(across) : eyeRight;
}

// The tangent holds the direction or the streak, and half the width; a particle's normal its turn and its seed.
vec3 Offset(vec2 corner, vec3 toEye) {
#ifdef RIBBON
    return Across(inTangent.xyz, toEye) * corner.y * inTangent.w;
#else
    bool isStreak = dot(inTangent.xyz, inTangent.xyz) > 0.0;
    // Facing the eye's place rather than its picture, a puff stays still when the head rolls.
    vec3 right = Across(isStreak ? inTangent.xyz : vec3(0.0, 1.0, 0.0), toEye);
    vec3 up = cross(toEye, right);
    if (!isStreak) corner = mat2(inNormal.x, inNormal.y, -inNormal.y, inNormal.x) * corner;
    return (right * corner.x + up * corner.y) * inTangent.w + inTangent.xyz * (inUv.y - 1.0);
#endif
}

void main() {
    vec3 toEye = eyePosition - inPosition;
    gl_Position = ToClip(inPosition + Offset(inUv * 2.0 - 1.0, normalize(toEye)));
    uv = inUv;
    color = inColor * inTint * _Color;
#ifdef RIBBON
    seed = 0.0;
#else
    seed = inNormal.z * 100.0;
    // A puff thins out before it can fill the view.
    color.a *= smoothstep(0.5, 2.5, length(toEye) / max(inTangent.w, 1e-4));
#endif
#ifdef LIT
    color.rgb *= LightAround(inPosition);
#endif
    color.rgb = mix(color.rgb, fogColor * (1.0 - _Glow), FogAt(inPosition));
}
#else
void main() {
    vec2 fromCenter = uv * 2.0 - 1.0;
#ifdef RIBBON
    float radius = abs(fromCenter.y);
#else
    float radius = length(fromCenter);
#endif
    radius += _Raggedness * (0.4 * Noise(uv * 3.5 + seed) + 0.2 * Noise(uv * 8.0 + seed));
    vec4 ink = color * texture(_MainTex, uv);
    ink.a *= smoothstep(0.0, max(_Softness, fwidth(radius)), 1.0 - radius);
    outColor = vec4(ink.rgb, 1.0 - _Glow) * ink.a;
}
#endif
