// A picture of a slideshow, unlit; with BLEND, fading from "_Texture" to "_Texture2" by "_BlendFactor".
#include "common.glsl"

uniform sampler2D _Texture;
uniform sampler2D _Texture2;
uniform float _BlendFactor;

varying vec2 uv;
varying vec3 position;

#ifdef VERTEX
void main() {
    position = WorldPosition();
    gl_Position = ToClip(position);
    uv = inUv;
}
#else
void main() {
    vec4 picture = texture(_Texture, uv);
#ifdef BLEND
    picture = mix(picture, texture(_Texture2, uv), clamp(_BlendFactor, 0.0, 1.0));
#endif
    outColor = vec4(mix(picture.rgb, fogColor, FogAt(position) * 0.5), 1.0);
}
#endif
