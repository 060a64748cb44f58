// The surface of nearly everything. Defines choose what it does: LIT, TEXTURED, MASKED, DISSOLVE, ENRAGE, TORCHES,
// FOG_TO_BLACK, and FADES, whose "_Alpha" scales the surface's opacity. A surface with TORCHES is lit by the torches
// only while the global define TORCHLIGHT is set, by a level that keeps them: the loop would cost at every pixel
// elsewhere too, though it took no step.
#include "common.glsl"

uniform vec4 _Color;
uniform vec4 _MainTex_ST;
uniform sampler2D _MainTex;
uniform float _TransparencyOverall;
#ifdef FADES
uniform float _Alpha;
#endif
uniform vec3 _EmissionColor;
uniform vec3 _EmissionAddColor;
uniform float _EmissionAddIntensity;
uniform vec3 _TimeOfDayWorldTint;
uniform float _Dissolve;
uniform vec3 _DissolveColor;
uniform float _EnrageDissolve;
uniform vec3 _EnrageColor;
uniform sampler2D _MaskTex;

varying vec4 color;
varying vec3 position;
varying vec3 normal;
varying vec4 lightAndGlow;
varying vec2 uv;
varying vec3 meshPosition;

vec3 LightFrom(int i, vec3 at, vec3 facing) {
    vec3 toLight = lightPositions[i].xyz - at;
    float squared = max(dot(toLight, toLight), 1e-4);
    toLight *= inversesqrt(squared);
    float reach = squared * lightPositions[i].w;
    float falloff = max(1.0 - reach, 0.0) / (1.0 + 9.0 * reach);
    float cone = clamp(dot(lightCones[i], vec4(-toLight, 1.0)), 0.0, 1.0);
    // Light wraps a little round the edge, which stands in for what would bounce.
    return lightColors[i].rgb * (falloff * cone * max(dot(facing, toLight) * 0.8 + 0.2, 0.0));
}

#ifdef VERTEX
void main() {
    position = WorldPosition();
    gl_Position = ToClip(position);
    color = inColor * inTint * _Color * vec4(1.0, 1.0, 1.0, _TransparencyOverall);
#ifdef FADES
    color.a *= _Alpha;
#endif
    uv = inUv * _MainTex_ST.xy + _MainTex_ST.zw;
    meshPosition = inPosition;
#ifdef LIT
    normal = WorldNormal();
    vec3 light = mix(ambientBelow, ambientAbove, normal.y * 0.5 + 0.5) + inProbeLight.rgb;
    light += sunColor * max(dot(normal, toSun), 0.0);
    for (int i = lightCounts.x; i < lightCounts.y; ++i) light += LightFrom(i, position, normal);
    lightAndGlow = vec4(light * _TimeOfDayWorldTint, inGlow);
#endif
}
#else
#ifdef TORCHES
uniform float _BaseLight;
#ifdef TORCHLIGHT
uniform int _LightSource_Length;
uniform vec4 _LightSourcePositions[10];
uniform float _LightSourceRadii[10];
// The falloff curve from a light's edge (0) to its middle (1), at 32 even steps and both ends. A uniform array read
// between its two nearest steps: the software rasteriser's sampler costs several times as much.
uniform float _LightFalloff[33];
uniform vec3 _TorchColor;

float Falloff(float nearness) {
    float at = clamp(nearness, 0.0, 1.0) * 32.0;
    int below = clamp(int(at), 0, 31);
    return mix(_LightFalloff[below], _LightFalloff[below + 1], at - float(below));
}

vec3 TorchLight() {
    float sum = 0.0;
    for (int i = 0; i < _LightSource_Length; ++i) {
        float nearness = 1.0 - distance(position, _LightSourcePositions[i].xyz) / _LightSourceRadii[i];
        sum += step(0.0, nearness) * Falloff(nearness);
    }
    return _TorchColor * sum;
}
#else
vec3 TorchLight() {
    return vec3(0.0);
}
#endif
#endif

void main() {
    vec4 surface = color;
#ifdef TEXTURED
    surface *= texture(_MainTex, uv);
#endif
    float fog = FogAt(position);
#ifdef LIT
    vec3 light = lightAndGlow.rgb;
#ifdef TORCHES
    light = light * _BaseLight + TorchLight();
#endif
    for (int i = 0; i < lightCounts.x; ++i) light += LightFrom(i, position, normal);
    surface.rgb = surface.rgb * mix(light, vec3(1.0), lightAndGlow.a) + _EmissionColor;
    surface.rgb += _EmissionAddColor * clamp(_EmissionAddIntensity, 0.0, 1.0);
    fog *= 1.0 - 0.6 * lightAndGlow.a * (1.0 - fog);
#endif
#ifdef MASKED
    // Where the mask is clear, as where a bullet went through, there is nothing.
    if (texture(_MaskTex, uv).a < 0.5) discard;
#endif
#ifdef ENRAGE
    // Rage heats the whole surface toward its colour: none at 0, all it takes at 1.
    surface.rgb = mix(surface.rgb, surface.rgb * 0.5 + _EnrageColor, clamp(_EnrageDissolve, 0.0, 1.0) * 0.6);
#endif
#ifdef DISSOLVE
    float left = Hash(floor(meshPosition * 24.0 + 0.37)) * 0.999 - _Dissolve;
    if (left < 0.0) discard;
    if (left < min(_Dissolve, 0.15)) surface.rgb = _DissolveColor;
#endif
#ifdef FOG_TO_BLACK
    outColor = vec4(surface.rgb * (1.0 - fog), surface.a);
#else
    outColor = vec4(mix(surface.rgb, fogColor, fog), surface.a);
#endif
}
#endif
