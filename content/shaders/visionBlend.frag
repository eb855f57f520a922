// The vision history: this frame's fan picture (_MainTex) folded into the last history
// (_History). The cone (r) follows the fan at the first rate both ways; what was in sight (g)
// rises at the second rate and stays as memory; outdoor ground (b) is kept once marked.
#pragma qb cull off
#pragma qb ztest always
#pragma qb zwrite off
#pragma qb shadowcaster off
uniform sampler2D _MainTex;
uniform sampler2D _History;
uniform vec4 _QB_BlendRates;   // per-frame factors: cone, sight
#pragma qb default _MainTex black
#pragma qb default _History black
in vec2 vUv;
out vec4 qb_FragColor;
void main() {
    vec4 now = texture(_MainTex, vUv);
    vec4 was = texture(_History, vUv);
    float r = mix(was.r, now.r, clamp(_QB_BlendRates.x, 0.0, 1.0));
    float g = was.g + max(now.g - was.g, 0.0) * clamp(_QB_BlendRates.y, 0.0, 1.0);
    float b = max(was.b, now.b);
    qb_FragColor = vec4(r, g, b, 1.0);
}
