// The post stack, applied while the scene picture is copied (and scaled) to the screen:
// chromatic aberration, colour adjustments (exposure, contrast, colour filter, saturation),
// then the vignette.
#pragma qb cull off
#pragma qb ztest always
#pragma qb zwrite off
#pragma qb queue overlay
uniform sampler2D _MainTex;
uniform vec4 _Vignette;        // intensity, smoothness
uniform vec4 _VignetteCenter;  // xy
uniform vec4 _VignetteColor;
uniform float _Aberration;     // 0..1
uniform vec4 _ColorAdjust;     // exposure factor, contrast factor, saturation factor
uniform vec4 _ColorFilter;
#pragma qb default _ColorAdjust 1 1 1 0
#pragma qb default _ColorFilter 1 1 1 1
in vec2 vUv;
out vec4 qb_FragColor;

void main() {
    vec3 c;
    if (_Aberration > 0.0) {
        vec2 d = vUv - 0.5;
        vec2 shift = d * dot(d, d) * _Aberration * 0.12;
        c = vec3(texture(_MainTex, vUv - shift).r, texture(_MainTex, vUv).g, texture(_MainTex, vUv + shift).b);
    } else {
        c = texture(_MainTex, vUv).rgb;
    }
    c *= _ColorAdjust.x;
    c = (c - 0.5) * _ColorAdjust.y + 0.5;
    c *= _ColorFilter.rgb;
    float luma = dot(max(c, 0.0), vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(luma), c, _ColorAdjust.z);
    if (_Vignette.x > 0.0) {
        vec2 d = abs(vUv - _VignetteCenter.xy) * (_Vignette.x * 3.0);
        float f = pow(clamp(1.0 - dot(d, d), 0.0, 1.0), _Vignette.y * 5.0 + 0.01);
        c = mix(_VignetteColor.rgb, c, f);
    }
    qb_FragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
