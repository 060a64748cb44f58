// Letters from a distance field, whose edge is one pixel wide at any distance. Defines: LIT, and SCREEN for letters
// placed on the picture itself, from (0, 0) at its lower left to (1, 1).
#include "common.glsl"
#include "light_around.glsl"

uniform sampler2D _GlyphAtlas;
uniform vec4 _Color;
uniform vec4 _OutlineColor;
uniform float _OutlineWidth;  // ems, up to 0.1

varying vec4 color;
varying vec4 lightAndFog;
varying vec2 uv;

#ifdef VERTEX
void main() {
    color = inColor * inTint * _Color;
    uv = inUv;
#ifdef SCREEN
    gl_Position = vec4(inPosition.xy * 2.0 - 1.0, -1.0, 1.0);
    lightAndFog = vec4(1.0, 1.0, 1.0, 0.0);
#else
    vec3 position = WorldPosition();
    gl_Position = ToClip(position);
#ifdef LIT
    lightAndFog = vec4(LightAround(position), FogAt(position));
#else
    lightAndFog = vec4(1.0, 1.0, 1.0, FogAt(position) * FogAt(position));
#endif
#endif
}
#else
// As the font draws them.
const float kTexelsPerEm = 48.0;
const float kSpread = 6.0;

// How much of a spot `size` texels wide the letter covers (x), and the letter with its outline (y).
vec2 Coverage(vec2 at, float size) {
    float inside = (texture(_GlyphAtlas, at).r - 0.5) * 2.0 * kSpread;
    vec2 edges = inside + vec2(0.0, _OutlineWidth * kTexelsPerEm);
    // Far away a spot is wider than the field reaches, and must still be empty where the field has run out.
    return clamp(edges / min(vec2(size), 1.9 * (kSpread - edges + inside)) + 0.5, 0.0, 1.0);
}

void main() {
    vec2 dx = dFdx(uv), dy = dFdy(uv);
    vec2 texels = vec2(textureSize(_GlyphAtlas, 0));
    float size = max(0.3 * (length(dx * texels) + length(dy * texels)), 1e-3);
    // Four spots in each pixel keep thin strokes from flickering.
    vec2 a = 0.125 * dx + 0.375 * dy, b = 0.375 * dx - 0.125 * dy;
    vec2 covered = 0.25 * (Coverage(uv + a, size) + Coverage(uv - a, size) + Coverage(uv + b, size) + Coverage(uv - b, size));

    float outline = (covered.y - covered.x) * _OutlineColor.a;
    vec3 ink = mix(color.rgb, _OutlineColor.rgb, outline / max(covered.x + outline, 1e-4));
    outColor = vec4(mix(ink * lightAndFog.rgb, fogColor, lightAndFog.a), color.a * (covered.x + outline));
}
#endif
