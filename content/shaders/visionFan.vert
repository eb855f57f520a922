// The vision fans: plan-space triangles (x, z as vertex x, y) drawn into the vision texture
// through _QB_FanVP, their vertex colours as they are. Overlapping fans keep the larger value.
in vec3 qb_Position;
in vec4 qb_Color;
uniform mat4 qb_Model;
uniform mat4 _QB_FanVP;
out vec4 vColor;
void main() {
    vColor = qb_Color;
    gl_Position = _QB_FanVP * (qb_Model * vec4(qb_Position, 1.0));
}
