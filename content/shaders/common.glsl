// What every shader may use. One file holds both stages: it is compiled once with VERTEX defined, once with FRAGMENT.

const int kMaxLights = 16;

layout(std140) uniform Scene {
    mat4 worldToClip;
    mat4 clipToDirection;
    vec3 eyePosition;
    vec3 eyeRight;
    vec4 eyeUp;
    float nearClip;
    float farClip;
    float time;
    vec3 ambientAbove;
    vec3 ambientBelow;
    vec3 toSun;
    vec3 sunColor;
    vec3 fogColor;
    vec4 fogShape;                    // x, y: scale and offset of linear fog; z: density of exponential fog
    ivec4 lightCounts;                // x: lights worked out for each pixel, which come first; y: all lights
    vec4 lightPositions[kMaxLights];  // w: 1 / range squared
    vec4 lightColors[kMaxLights];
    vec4 lightCones[kMaxLights];      // the dot with (the direction from the light, 1) is the share that shines there
};

// 0 in clear air, 1 where only fog is seen.
float FogAt(vec3 position) {
    float away = distance(position, eyePosition);
    return clamp(max(away * fogShape.x + fogShape.y, 1.0 - exp(-away * fogShape.z)), 0.0, 1.0);
}

float Hash(vec3 p) {
    p = fract(p * 0.1031);
    p += dot(p, p.zyx + 31.32);
    return fract((p.x + p.y) * p.z);
}

// Smooth noise from 0 to 1.
float Noise(vec2 p) {
    vec3 cell = vec3(floor(p), 7.0);
    vec2 t = smoothstep(0.0, 1.0, fract(p));
    return mix(mix(Hash(cell), Hash(cell + vec3(1, 0, 0)), t.x),
               mix(Hash(cell + vec3(0, 1, 0)), Hash(cell + vec3(1, 1, 0)), t.x), t.y);
}

#ifdef VERTEX
#define varying out

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 3) in vec4 inColor;
layout(location = 4) in float inGlow;
layout(location = 5) in vec4 inTangent;
layout(location = 6) in vec4 inBones;
layout(location = 7) in vec4 inWeights;
layout(location = 8) in mat3x4 inPlacement;
layout(location = 11) in vec4 inTint;
layout(location = 12) in vec4 inProbeLight;

#ifdef SKINNED
layout(std140) uniform Skin {
    mat3x4 bones[128];
};

mat3x4 Placement() {
    ivec4 i = ivec4(inBones);
    return bones[i.x] * inWeights.x + bones[i.y] * inWeights.y + bones[i.z] * inWeights.z + bones[i.w] * inWeights.w;
}
#else
mat3x4 Placement() {
    return inPlacement;
}
#endif

vec3 WorldPosition() {
    return vec4(inPosition, 1.0) * Placement();
}

vec3 WorldNormal() {
    mat3 m = mat3(Placement());
    mat3 cofactors = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    return normalize(inNormal * cofactors) * sign(dot(m[0], cofactors[0]));
}

vec4 ToClip(vec3 position) {
    return worldToClip * vec4(position, 1.0);
}
#else
#define varying in

out vec4 outColor;
#endif
