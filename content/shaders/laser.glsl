// A pointer's beam: one colour, which neither light nor fog changes.
#include "common.glsl"

uniform vec4 _Color;
uniform float _Alpha;

#ifdef VERTEX
void main() {
    gl_Position = ToClip(WorldPosition());
}
#else
void main() {
    outColor = vec4(_Color.rgb, _Color.a * _Alpha);
}
#endif
