// A full-screen copy: the mesh is in clip space already.
in vec3 qb_Position;
in vec2 qb_Uv0;
out vec2 vUv;
void main() {
    vUv = qb_Uv0;
    gl_Position = vec4(qb_Position.xy, 0.0, 1.0);
}
