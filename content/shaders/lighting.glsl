// Forward lighting: ambient, one directional light, up to 16 spot and point lights (inverse
// square fall-off windowed to the range), two spot lights with a shadow map and/or a cookie.
#define QB_MAX_LIGHTS 16
uniform vec4 qb_Ambient;
uniform vec4 qb_DirColor;
uniform vec4 qb_DirDirection;
uniform int qb_LightCount;
uniform vec4 qb_LightPos[QB_MAX_LIGHTS];    // xyz, range
uniform vec4 qb_LightColor[QB_MAX_LIGHTS];  // rgb × intensity, 1 spot / 0 point
uniform vec4 qb_LightDir[QB_MAX_LIGHTS];    // spot direction
uniform vec4 qb_LightSpot[QB_MAX_LIGHTS];   // cos outer half angle, cos inner, projector or −1
uniform mat4 qb_Projector[2];               // world → light clip
uniform vec4 qb_ShadowParams[2];            // strength, soft, depth bias, normal bias (per metre)
uniform vec4 qb_ProjectorInfo[2];           // has cookie, 1 / map size
uniform sampler2DShadow qb_ShadowMap0;
uniform sampler2DShadow qb_ShadowMap1;
uniform sampler2D qb_Cookie0;
uniform sampler2D qb_Cookie1;

float QB_ShadowTap(int p, vec3 uvz) {
    if (p == 0) return texture(qb_ShadowMap0, uvz);
    return texture(qb_ShadowMap1, uvz);
}

float QB_Shadow(int p, vec3 pos, vec3 n, vec3 toLight, float dist) {
    vec4 params = qb_ShadowParams[p];
    if (params.x <= 0.0 || qb_Object.x < 0.5) return 1.0;
    vec3 biased = pos + n * (params.w * dist) + toLight * (params.z * dist);
    vec4 c = qb_Projector[p] * vec4(biased, 1.0);
    if (c.w <= 0.0) return 1.0;
    vec3 uvz = c.xyz / c.w * 0.5 + 0.5;
    if (uvz.x <= 0.0 || uvz.y <= 0.0 || uvz.x >= 1.0 || uvz.y >= 1.0 || uvz.z >= 1.0) return 1.0;
    float s = 0.0;
    if (params.y > 0.5) {
        float t = qb_ProjectorInfo[p].y * 1.5;
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) s += QB_ShadowTap(p, uvz + vec3(float(x) * t, float(y) * t, 0.0));
        s /= 9.0;
    } else {
        s = QB_ShadowTap(p, uvz);
    }
    return mix(1.0, s, params.x);
}

vec3 QB_Cookie(int p, vec3 pos) {
    if (qb_ProjectorInfo[p].x < 0.5) return vec3(1.0);
    vec4 c = qb_Projector[p] * vec4(pos, 1.0);
    if (c.w <= 0.0) return vec3(0.0);
    vec2 uv = clamp(c.xy / c.w * 0.5 + 0.5, 0.0, 1.0);
    vec4 k = p == 0 ? texture(qb_Cookie0, uv) : texture(qb_Cookie1, uv);
    return k.rgb * k.a;
}

// Direct light on a surface (ambient excluded). `specular` is the specular strength, `gloss` its
// exponent; the specular part goes to `specOut`.
vec3 QB_DirectLight(vec3 pos, vec3 n, vec3 view, float specular, float gloss, out vec3 specOut, float sunScale) {
    vec3 diffuse = qb_DirColor.rgb * max(dot(n, -qb_DirDirection.xyz), 0.0) * sunScale;
    specOut = vec3(0.0);
    for (int i = 0; i < QB_MAX_LIGHTS; ++i) {
        if (i >= qb_LightCount) break;
        vec3 d = qb_LightPos[i].xyz - pos;
        float dist2 = dot(d, d);
        float range = qb_LightPos[i].w;
        if (dist2 >= range * range) continue;
        float dist = sqrt(dist2);
        vec3 L = d / max(dist, 1e-4);
        float ndl = dot(n, L);
        if (ndl <= 0.0) continue;
        float f = dist2 / (range * range);
        float window = clamp(1.0 - f * f, 0.0, 1.0);
        float atten = window * window / max(dist2, 0.01);
        vec3 c = qb_LightColor[i].rgb;
        if (qb_LightColor[i].w > 0.5) {
            float cd = dot(-L, qb_LightDir[i].xyz);
            float co = qb_LightSpot[i].x, ci = qb_LightSpot[i].y;
            float s = clamp((cd - co) / max(ci - co, 1e-4), 0.0, 1.0);
            atten *= s * s;
            if (atten <= 0.0) continue;
            float pf = qb_LightSpot[i].z;
            if (pf > -0.5) {
                int p = pf > 0.5 ? 1 : 0;
                c *= QB_Cookie(p, pos) * QB_Shadow(p, pos, n, L, dist);
            }
        }
        vec3 lit = c * atten;
        diffuse += lit * ndl;
        vec3 h = normalize(L + view);
        specOut += lit * pow(max(dot(n, h), 0.0), gloss) * specular * ndl;
    }
    return diffuse;
}
