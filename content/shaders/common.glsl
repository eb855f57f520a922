// What every shader may read from the renderer.
uniform mat4 qb_Model;          // object → world
uniform mat3 qb_NormalMatrix;   // object → world for normals
uniform mat4 qb_ViewProj;       // world → clip
uniform mat4 qb_View;           // world → view
uniform vec4 qb_CameraPos;      // xyz; w 1 perspective, 0 orthographic
uniform vec4 qb_Time;           // game time, unscaled time, game step, frame
uniform vec4 qb_Screen;         // target px: width, height, 1/width, 1/height
uniform vec4 qb_Object;         // x: receives shadows
