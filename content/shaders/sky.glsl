// A sky that meets the fog at the horizon, with a low sun, streaks of cloud and the first stars.
#include "common.glsl"

uniform vec3 _Tint;
uniform vec3 _Zenith;
uniform vec3 _Horizon;
uniform vec3 _SunGlow;
uniform vec4 _Clouds;
uniform float _Stars;

varying vec3 ray;

#ifdef VERTEX
void main() {
    gl_Position = vec4(inPosition.xy * 2.0 - 1.0, 1.0, 1.0);
    ray = (clipToDirection * gl_Position).xyz;
}
#else
void main() {
    vec3 direction = normalize(ray);
    float height = max(direction.y, 0.0);
    float sunward = max(dot(direction, toSun), 0.0);
    float near = sunward * sunward * sunward * sunward;
    float low = exp(-height * 4.5);

    vec3 sky = mix(_Zenith, _Horizon, low) + _SunGlow * near * (0.55 * low * low + 0.3 * pow(near, 12.0));

    vec3 cell = floor(direction * 130.0);
    float star = step(0.992, Hash(cell)) * max(1.0 - 2.6 * distance(direction * 130.0, cell + 0.5), 0.0);
    star *= clamp(2.0 - _Tint.g, 0.0, 1.0);  // a tint above 1 is daylight
    sky += star * _Stars * 2.0 * max(1.0 - 2.5 * low, 0.0);
    sky = mix(sky, _SunGlow + 0.35, smoothstep(0.9990, 0.9992, sunward));

    vec2 overhead = direction.xz / (height + 0.12) * vec2(0.55, 1.5) + time * 0.006;
    float cloud = smoothstep(0.52, 0.78, Noise(overhead) * 0.7 + Noise(overhead * 3.1) * 0.3);
    sky = mix(sky, mix(_Clouds.rgb, _SunGlow, near * low), cloud * _Clouds.a * min(height * 9.0, 1.0));

    sky = mix(fogColor, sky * _Tint, smoothstep(-0.01, 0.07, direction.y));
    outColor = vec4(sky + (Hash(vec3(gl_FragCoord.xy, 1.0)) - 0.5) / 255.0, 1.0);
}
#endif
