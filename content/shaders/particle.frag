#pragma qb blend alpha
#pragma qb zwrite off
#pragma qb cull off
#pragma qb queue transparent
#pragma qb shadowcaster off
uniform vec4 _BaseColor;
uniform sampler2D _MainTex;
#pragma qb default _BaseColor 1 1 1 1
#pragma qb default _MainTex white
in vec4 vColor;
in vec2 vUv;
out vec4 qb_FragColor;
void main() { qb_FragColor = vColor * _BaseColor * texture(_MainTex, vUv); }
