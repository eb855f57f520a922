#pragma qb blend max
#pragma qb zwrite off
#pragma qb ztest always
#pragma qb cull off
#pragma qb shadowcaster off
in vec4 vColor;
out vec4 qb_FragColor;
void main() { qb_FragColor = vColor; }
