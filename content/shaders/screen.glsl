// The vertex stage of blits and overlays.
#include "common.glsl"

uniform sampler2D _MainTex;

varying vec2 uv;
varying vec4 color;

#ifdef VERTEX
void main() {
    uv = inUv;
    color = inColor;
    gl_Position = vec4(inPosition.xy * 2.0 - 1.0, -1.0, 1.0);
}
#endif
