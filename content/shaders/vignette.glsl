// Narrows the view as _AV grows from 0 to 1. It goes by the angle from straight ahead and not by the place in the
// picture, because the two eyes of a headset have their middles in different places.
#include "screen.glsl"

#ifdef FRAGMENT
uniform float _AV;

void main() {
    vec3 ray = normalize((clipToDirection * vec4(uv * 2.0 - 1.0, 1.0, 1.0)).xyz);
    float angle = degrees(acos(min(abs(dot(ray, cross(eyeRight, eyeUp.xyz))), 1.0)));
    float opening = mix(55.0, 14.0, clamp(_AV, 0.0, 1.0));
    outColor = vec4(0.0, 0.0, 0.0, smoothstep(opening, opening + 16.0, angle));
}
#endif
