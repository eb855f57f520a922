// The house's global state, read by the world shaders: room lights and blackout, what the
// operator sees and remembers, and the wall cut-away. Each part is off until its values are
// set (a zero scale or flag), so plain scenes draw as they are.
uniform sampler2D _QB_RoomLightTex;   // r: 1 lit or outdoor, 0.18 dark; g: 1 lit indoor room
uniform vec4 _QB_RoomLightST;         // plan (x, z) → uv: xy scale, zw offset
uniform vec4 _QB_RoomFill;            // added in lit indoor rooms
uniform float _QB_RoomLightOn;
uniform float _QB_Blackout;           // 0..1: the house's lights go out
uniform sampler2D _QB_VisionTex;      // r: in the cone and in sight, g: in sight, b: outdoor ground
uniform vec4 _QB_VisionST;            // plan → uv, as above; zero while there is no vision
uniform vec4 _QB_MemoryTint;          // rgb tint of remembered areas, a its strength
uniform vec4 _QB_VisionTune;          // unseen brightness, remembered brightness, edge, reveal all
uniform sampler2D _QB_WallCutTex;     // r × _QB_WallCutMax: height kept of each wall piece
uniform float _QB_WallCutMax;

// Ambient and fill of the room at a plan point; `sun` gets the directional light's share.
vec3 QB_RoomAmbient(vec3 pos, vec3 ambient, out float sun) {
    float dark = clamp(_QB_Blackout, 0.0, 1.0);
    sun = 1.0 - dark;
    if (_QB_RoomLightOn < 0.5) return ambient * (1.0 - 0.85 * dark);
    vec2 uv = pos.xz * _QB_RoomLightST.xy + _QB_RoomLightST.zw;
    vec4 room = texture(_QB_RoomLightTex, uv);
    return (ambient * room.r + _QB_RoomFill.rgb * room.g) * (1.0 - 0.85 * dark);
}

// Hides what the operator has not seen and tints what he only remembers.
vec3 QB_Vision(vec3 pos, vec3 colour) {
    if (_QB_VisionST.x <= 0.0) return colour;
    vec4 v = texture(_QB_VisionTex, pos.xz * _QB_VisionST.xy + _QB_VisionST.zw);
    float reveal = clamp(_QB_VisionTune.w, 0.0, 1.0);
    float seen = max(v.r, reveal);
    float remembered = max(max(v.g, v.b), reveal);
    vec3 unseen = colour * _QB_VisionTune.x;
    vec3 memory = mix(colour, colour * _QB_MemoryTint.rgb, _QB_MemoryTint.a) * _QB_VisionTune.y;
    vec3 c = mix(unseen, memory, clamp(remembered, 0.0, 1.0));
    return mix(c, colour, smoothstep(_QB_VisionTune.z, 1.0, seen));
}

// Discards what lies above the kept height of wall piece `cutId`.
void QB_WallCut(float cutId, float height) {
    if (_QB_WallCutMax <= 0.0 || cutId < -0.5) return;
    int size = textureSize(_QB_WallCutTex, 0).x;
    int id = clamp(int(cutId + 0.5), 0, size - 1);
    float keep = texelFetch(_QB_WallCutTex, ivec2(id, 0), 0).r * _QB_WallCutMax;
    if (height > keep + 0.001) discard;
}
