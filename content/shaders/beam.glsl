// A beam along its mesh's z axis, from one colour at 0 to another at 1.
#include "common.glsl"

uniform vec4 _ColorPrimary;
uniform vec4 _ColorSecondary;

varying vec4 color;

#ifdef VERTEX
void main() {
    gl_Position = ToClip(WorldPosition());
    color = mix(_ColorPrimary, _ColorSecondary, inPosition.z);
}
#else
void main() {
    outColor = color;
}
#endif
