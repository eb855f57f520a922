#pragma qb cull off
#pragma qb ztest always
#pragma qb zwrite off
#pragma qb queue overlay
uniform sampler2D _MainTex;
#pragma qb default _MainTex black
in vec2 vUv;
out vec4 qb_FragColor;
void main() { qb_FragColor = texture(_MainTex, vUv); }
