// Each renderer in one flat colour that names it: the bake of the level's visibility reads which can be seen.
#include "common.glsl"

#ifdef VERTEX
void main() {
    gl_Position = ToClip(WorldPosition());
}
#else
uniform float _MeshID;

void main() {
    int id = int(_MeshID + 0.5) + 1;  // 0 stays for nothing
    outColor = vec4(float(id & 255), float((id >> 8) & 255), float((id >> 16) & 255), 255.0) / 255.0;
}
#endif
