// The light at a point, for things that have no side of their own to be lit from.
vec3 LightAround(vec3 at) {
    vec3 light = 0.5 * (ambientAbove + ambientBelow) + 0.45 * sunColor;
    for (int i = 0; i < lightCounts.y; ++i) {
        vec3 away = at - lightPositions[i].xyz;
        float reach = dot(away, away) * lightPositions[i].w;
        float cone = clamp(dot(lightCones[i], vec4(away / max(length(away), 1e-3), 1.0)), 0.0, 1.0);
        light += 0.7 * lightColors[i].rgb * cone * max(1.0 - reach, 0.0) / (1.0 + 9.0 * reach);
    }
    return light;
}
