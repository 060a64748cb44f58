// A picture of a slideshow, unlit; with BLEND, fading from "_Texture" to "_Texture2" by "_BlendFactor". With CUBE the
// pictures are panoramic, looked up along the direction from the mesh's origin to the point drawn.
#include "common.glsl"

#ifdef CUBE
uniform samplerCube _Texture;
uniform samplerCube _Texture2;
#define PICTURE(picture) texture(picture, normalize(direction))
#else
uniform sampler2D _Texture;
uniform sampler2D _Texture2;
#define PICTURE(picture) texture(picture, uv)
#endif
uniform float _BlendFactor;

varying vec2 uv;
varying vec3 direction;
varying vec3 position;

#ifdef VERTEX
void main() {
    position = WorldPosition();
    gl_Position = ToClip(position);
    uv = inUv;
    direction = inPosition;
}
#else
void main() {
    vec4 picture = PICTURE(_Texture);
#ifdef BLEND
    picture = mix(picture, PICTURE(_Texture2), clamp(_BlendFactor, 0.0, 1.0));
#endif
    outColor = vec4(mix(picture.rgb, fogColor, FogAt(position) * 0.5), 1.0);
}
#endif
