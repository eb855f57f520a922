uniform vec4 _BaseColor;
uniform sampler2D _MainTex;
#pragma qb default _BaseColor 1 1 1 1
#pragma qb default _MainTex white
in vec4 vColor;
in vec2 vUv;
out vec4 qb_FragColor;

void main() {
    vec4 tex = texture(_MainTex, vUv);
    qb_FragColor = vec4(_BaseColor.rgb * tex.rgb * vColor.rgb, _BaseColor.a * tex.a);
}
