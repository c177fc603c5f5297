/*
 * Builds GLSL vertex and fragment shader text as strings in three families: fixed-function
 * built-ins under GLSL 1.10, 1.20 or 1.30, GLSL 1.30 with generic attributes and matrix uniforms,
 * and GLSL ES 1.00. Vert and Frag pick the family from the version. Each builder appends
 * declarations and then a main body by string concatenation, using the names from ShaderVariables
 * so the feeding code can set attributes and uniforms by name. The vertex stage computes each
 * light's direction and attenuation and hands them on as varyings. The matching fragment builder
 * declares them under the same names and sums each light's diffuse contribution.
 */
#include "Quarn/Rendering/ShaderSourceStore.h"

#include "Quarn/Rendering/ShaderVariables.h"

namespace Quarn::ShaderSource
{
    using namespace std::string_literals;

    namespace
    {
        // The 1.30 fragment stage writes this user-declared output instead of gl_FragColor.
        constexpr char FragColorVar130[] = "mygl_FragColor";
        constexpr char OutPrefix[] = "out_";
        // Local of the vertex main that holds the current light's distance; it is declared once
        // and then overwritten for each light.
        constexpr char LightDistance[] = "lightDistance";

        /// The varying under which the vertex stage hands `name` on.
        std::string OutName(const std::string& name)
        {
            // For example, OutName(Vert_Tex) gives "out_Vert_Tex"; the fragment stage must declare
            // this exact name to receive the value.
            return OutPrefix + name;
        }

        // Only reached for versions other than V_ES_1_00 and V_1_30, so any value besides V_1_10
        // and V_1_20 ends up under 1.30.
        std::string VersionLinePre_1_30(GLInfo::GLSLVersion version)
        {
            switch (version)
            {
            case GLInfo::V_1_10:
                return "#version 110\n";
            case GLInfo::V_1_20:
                return "#version 120\n";
            default:
                return "#version 130\n";
            }
        }

        /// Declares an attribute and the varying that hands it on to the
        /// fragment stage under the "out_" name.
        void AddInOutVar(std::string& text, const char* type, const std::string& name)
        {
            // With name "Color" this emits "in vec4 Color;" and "out vec4 out_Color;"; the 1.30
            // fragment stage declares the second one as `in`.
            text += std::string("in ") + type + " " + name + ";\n";
            text += std::string("out ") + type + " " + OutName(name) + ";\n";
        }

        /// The vertex shader's uniforms and outputs of light `index`;
        /// `outputKeyword` is "varying" before GLSL 1.30 and "out" from it on.
        void AddLightDeclarations(std::string& text, unsigned int index, const char* outputKeyword)
        {
            // Only the vertex stage reads the eye position and the attenuation factors;
            // Light_Diffuse is declared by the fragment builders, where the colour is applied.
            const std::string output = outputKeyword;
            text += "uniform vec3 " + GetMultiVariableName(Light_EyePos, index) + ";\n";
            text += "uniform float " + GetMultiVariableName(Light_Attenuation, index) + ";\n";
            text += "uniform float " + GetMultiVariableName(Light_LinearAttenuation, index) + ";\n";
            text += "uniform float " + GetMultiVariableName(Light_QuadraticAttenuation, index) + ";\n";
            // These two outputs keep the plain per-light names without the "out_" prefix, and
            // every fragment builder declares ToLightDirection_i and CalculatedLightAttenuation_i
            // as inputs under those same names.
            text += output + " vec3 " + GetMultiVariableName(ToLightDirection, index) + ";\n";
            text += output + " float " + GetMultiVariableName(CalculatedLightAttenuation, index) + ";\n";
        }

        /// Vertex-to-light vector and attenuation 1 / (c + l d + q d^2) of
        /// light `index`, with d the vertex-to-light distance. Light 0
        /// declares the distance local; later lights reuse it.
        void AddLightStatements(std::string& text, unsigned int index)
        {
            // The vector is left unnormalised: its length is the distance used below, and the
            // fragment stage normalises it after interpolation.
            const std::string toLight = GetMultiVariableName(ToLightDirection, index);
            text += toLight + " = " + GetMultiVariableName(Light_EyePos, index) + " - positionInViewSpace;\n";
            // Only light 0 declares the local, so callers emit indices from 0 upward inside one
            // main body, as every builder's loop does.
            if (index == 0)
            {
                text += "float ";
            }
            text += std::string(LightDistance) + " = length(" + toLight + ");\n";
            // With Light_Attenuation_0 = 1, linear 0.5, quadratic 0.25 and distance 2, the emitted
            // expression gives 1.0 / (1 + 1 + 1) = 1/3.
            text += GetMultiVariableName(CalculatedLightAttenuation, index);
            text += " = 1.0 / (";
            text += GetMultiVariableName(Light_Attenuation, index);
            text += " + ";
            text += "(";
            text += GetMultiVariableName(Light_LinearAttenuation, index);
            text += " * ";
            text += LightDistance;
            text += ") + ";
            text += "(";
            text += GetMultiVariableName(Light_QuadraticAttenuation, index);
            text += " * ";
            text += LightDistance;
            text += " * ";
            text += LightDistance;
            text += ")";
            text += ");\n";
        }

        /// Fragment-stage lighting shared by both families: `baseColor` is
        /// the interpolated colour expression, possibly already textured.
        void AddLitFragmentBody(std::string& text, const std::string& baseColor, unsigned int numLights,
                                const std::string& fragColor)
        {
            // Starts from the unlit colour, so lights only add to it and a fragment facing away
            // from every light keeps its base colour.
            text += "vec4 diffuseColor = " + baseColor + ";\n";
            // Renormalised because interpolating unit normals across a triangle can shorten them.
            text += "vec3 normal = normalize(" + OutName(Vert_Normal) + ");\n";
            for (unsigned int index = 0; index < numLights; ++index)
            {
                // Each light adds its diffuse colour scaled by the clamped cosine between the
                // normal and the light direction and by the per-vertex attenuation; a cosine of
                // 0.5 with an attenuation of 1/3 adds one sixth of Light_Diffuse_i.
                text += "diffuseColor += clamp(dot(normal, normalize(" + GetMultiVariableName(ToLightDirection, index) +
                        ")), 0.0, 1.0) * " + GetMultiVariableName(CalculatedLightAttenuation, index) + " * " +
                        GetMultiVariableName(Light_Diffuse, index) + ";\n";
            }
            text += fragColor + " = diffuseColor;\n";
        }

        std::string Vert_Pre_1_30(GLInfo::GLSLVersion version, bool textured, unsigned int numLights)
        {
            // A program is lit exactly when it has at least one light; the normal varying and the
            // view-space position are emitted only then.
            const bool lit = numLights > 0;
            std::string text = VersionLinePre_1_30(version);
            if (lit)
            {
                // Before 1.30 the hand-over keyword is `varying`; the normal keeps the "out_" name
                // that AddLitFragmentBody reads.
                text += "varying vec3 " + OutName(Vert_Normal) + ";\n";
            }
            for (unsigned int index = 0; index < numLights; ++index)
            {
                AddLightDeclarations(text, index, "varying");
            }
            text += "void main()\n";
            text += "{\n";
            // Passes the built-in vertex colour on; the fragment stage reads the interpolated
            // value back as gl_Color.
            text += "gl_FrontColor = gl_Color;\n";
            if (textured)
            {
                // Coordinates of texture unit 0, which the fragment stage reads as
                // gl_TexCoord[0].st.
                text += "gl_TexCoord[0] = gl_MultiTexCoord0;\n";
            }
            if (lit)
            {
                text += OutName(Vert_Normal) + " = normalize(gl_NormalMatrix * gl_Normal);\n";
                // Eye-space vertex position; AddLightStatements subtracts it from each light's
                // eye-space position, so the lights' positions must be given in eye space too.
                text += "vec3 positionInViewSpace = vec3(gl_ModelViewMatrix * gl_Vertex);\n";
            }
            for (unsigned int index = 0; index < numLights; ++index)
            {
                AddLightStatements(text, index);
            }
            text += "gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n";
            text += "}";
            return text;
        }

        // Same steps as the fixed-function builder, but every input comes from a generic attribute
        // or a uniform named in ShaderVariables, such as the matrices that
        // TransformationStack::UploadMatricesToShader sets.
        std::string Vert_1_30(bool textured, unsigned int numLights)
        {
            const bool lit = numLights > 0;
            std::string text = "#version 130\n";
            text += "precision mediump float;\n";
            text += "in vec4 "s + Vert_Pos + ";\n";
            // The colour is an attribute in every 1.30 program, so even an unlit, untextured one
            // reads both Vert_Pos and Color.
            AddInOutVar(text, "vec4", Color);
            text += "uniform mat4 "s + Mat_MVP + ";\n";
            if (textured)
            {
                AddInOutVar(text, "vec2", Vert_Tex);
            }
            if (lit)
            {
                // Mat_MV and Mat_Normal exist only in lit programs, which matches
                // UploadMatricesToShader setting them only for a program that does lighting.
                text += "uniform mat4 "s + Mat_MV + ";\n";
                AddInOutVar(text, "vec3", Vert_Normal);
                text += "uniform mat3 "s + Mat_Normal + ";\n";
            }
            for (unsigned int index = 0; index < numLights; ++index)
            {
                AddLightDeclarations(text, index, "out");
            }
            text += "void main()\n";
            text += "{\n";
            text += OutName(Color) + " = " + Color + ";\n";
            if (textured)
            {
                text += OutName(Vert_Tex) + " = " + Vert_Tex + ";\n";
            }
            if (lit)
            {
                text += OutName(Vert_Normal) + " = normalize(" + Mat_Normal + " * " + Vert_Normal + ");\n";
                // Mat_MV times Vert_Pos gives the eye-space position that the light vectors are
                // measured from.
                text += "vec3 positionInViewSpace = vec3("s + Mat_MV + " * " + Vert_Pos + ");\n";
            }
            for (unsigned int index = 0; index < numLights; ++index)
            {
                AddLightStatements(text, index);
            }
            text += "gl_Position = "s + Mat_MVP + " * " + Vert_Pos + ";\n";
            text += "}";
            return text;
        }

        std::string Frag_Pre_1_30(GLInfo::GLSLVersion version, bool textured, unsigned int numLights)
        {
            // The diffuse texture multiplies the interpolated colour, and lighting is then added
            // on top of that product.
            const std::string baseColor =
                textured ? "gl_Color * texture2D("s + Map_Diffuse + ", gl_TexCoord[0].st)" : std::string("gl_Color");
            std::string text = VersionLinePre_1_30(version);
            if (textured)
            {
                text += "uniform sampler2D "s + Map_Diffuse + ";\n";
            }
            if (numLights > 0)
            {
                text += "varying vec3 " + OutName(Vert_Normal) + ";\n";
            }
            for (unsigned int index = 0; index < numLights; ++index)
            {
                // Inputs under the vertex stage's names; Light_Diffuse_i is the only per-light
                // uniform the fragment stage reads.
                text += "varying vec3 " + GetMultiVariableName(ToLightDirection, index) + ";\n";
                text += "varying float " + GetMultiVariableName(CalculatedLightAttenuation, index) + ";\n";
                text += "uniform vec4 " + GetMultiVariableName(Light_Diffuse, index) + ";\n";
            }
            text += "void main()\n";
            text += "{\n";
            if (numLights > 0)
            {
                AddLitFragmentBody(text, baseColor, numLights, "gl_FragColor");
            }
            else
            {
                // Unlit: the base colour, textured or not, goes out unchanged.
                text += "gl_FragColor = " + baseColor + ";\n";
            }
            text += "}";
            return text;
        }

        std::string Frag_1_30(bool textured, unsigned int numLights)
        {
            const std::string color = OutName(Color);
            // Same modulation as the fixed-function family, but colour and coordinates come from
            // the "out_" varyings, giving "out_Color * texture2D(Map_Diffuse, out_Vert_Tex)".
            const std::string baseColor =
                textured ? color + " * texture2D(" + Map_Diffuse + ", " + OutName(Vert_Tex) + ")" : color;
            std::string text = "#version 130\n";
            text += "precision mediump float;\n";
            text += "in vec4 " + color + ";\n";
            if (textured)
            {
                text += "in vec2 " + OutName(Vert_Tex) + ";\n";
                text += "uniform sampler2D "s + Map_Diffuse + ";\n";
            }
            if (numLights > 0)
            {
                text += "in vec3 " + OutName(Vert_Normal) + ";\n";
            }
            for (unsigned int index = 0; index < numLights; ++index)
            {
                text += "in vec3 " + GetMultiVariableName(ToLightDirection, index) + ";\n";
                text += "in float " + GetMultiVariableName(CalculatedLightAttenuation, index) + ";\n";
                text += "uniform vec4 " + GetMultiVariableName(Light_Diffuse, index) + ";\n";
            }
            // The body writes this output wherever the older families write gl_FragColor.
            text += "out vec4 "s + FragColorVar130 + ";\n";
            text += "void main()\n";
            text += "{\n";
            if (numLights > 0)
            {
                AddLitFragmentBody(text, baseColor, numLights, FragColorVar130);
            }
            else
            {
                text += std::string(FragColorVar130) + " = " + baseColor + ";\n";
            }
            text += "}";
            return text;
        }

        /// GLSL ES 1.00 (OpenGL ES 2.0, WebGL 1.0): the 1.30 program's
        /// attributes, uniforms and hand-over names, declared with
        /// `attribute` and `varying`. Positions need high precision in the
        /// vertex stage, where ES guarantees it; the fragment stage, where
        /// it is optional, works in medium precision.
        std::string Vert_ES_1_00(bool textured, unsigned int numLights)
        {
            const bool lit = numLights > 0;
            std::string text = "#version 100\n";
            text += "precision highp float;\n";
            // GLSL ES 1.00 has no in or out qualifiers, so per-vertex inputs use `attribute` and
            // hand-overs use `varying`.
            text += "attribute vec4 "s + Vert_Pos + ";\n";
            text += "attribute vec4 "s + Color + ";\n";
            text += "varying vec4 " + OutName(Color) + ";\n";
            text += "uniform mat4 "s + Mat_MVP + ";\n";
            if (textured)
            {
                text += "attribute vec2 "s + Vert_Tex + ";\n";
                text += "varying vec2 " + OutName(Vert_Tex) + ";\n";
            }
            if (lit)
            {
                text += "uniform mat4 "s + Mat_MV + ";\n";
                text += "attribute vec3 "s + Vert_Normal + ";\n";
                text += "varying vec3 " + OutName(Vert_Normal) + ";\n";
                text += "uniform mat3 "s + Mat_Normal + ";\n";
            }
            for (unsigned int index = 0; index < numLights; ++index)
            {
                // Light outputs go through the same helper with `varying`, so their names match
                // those declared in Frag_ES_1_00.
                AddLightDeclarations(text, index, "varying");
            }
            text += "void main()\n";
            text += "{\n";
            text += OutName(Color) + " = " + Color + ";\n";
            if (textured)
            {
                text += OutName(Vert_Tex) + " = " + Vert_Tex + ";\n";
            }
            if (lit)
            {
                text += OutName(Vert_Normal) + " = normalize(" + Mat_Normal + " * " + Vert_Normal + ");\n";
                text += "vec3 positionInViewSpace = vec3("s + Mat_MV + " * " + Vert_Pos + ");\n";
            }
            for (unsigned int index = 0; index < numLights; ++index)
            {
                AddLightStatements(text, index);
            }
            text += "gl_Position = "s + Mat_MVP + " * " + Vert_Pos + ";\n";
            text += "}";
            return text;
        }

        std::string Frag_ES_1_00(bool textured, unsigned int numLights)
        {
            const std::string color = OutName(Color);
            const std::string baseColor =
                textured ? color + " * texture2D(" + Map_Diffuse + ", " + OutName(Vert_Tex) + ")" : color;
            std::string text = "#version 100\n";
            text += "precision mediump float;\n";
            text += "varying vec4 " + color + ";\n";
            if (textured)
            {
                text += "varying vec2 " + OutName(Vert_Tex) + ";\n";
                text += "uniform sampler2D "s + Map_Diffuse + ";\n";
            }
            if (numLights > 0)
            {
                text += "varying vec3 " + OutName(Vert_Normal) + ";\n";
            }
            for (unsigned int index = 0; index < numLights; ++index)
            {
                text += "varying vec3 " + GetMultiVariableName(ToLightDirection, index) + ";\n";
                text += "varying float " + GetMultiVariableName(CalculatedLightAttenuation, index) + ";\n";
                text += "uniform vec4 " + GetMultiVariableName(Light_Diffuse, index) + ";\n";
            }
            text += "void main()\n";
            text += "{\n";
            if (numLights > 0)
            {
                // GLSL ES 1.00 keeps gl_FragColor, so this family writes the same output as the
                // fixed-function one.
                AddLitFragmentBody(text, baseColor, numLights, "gl_FragColor");
            }
            else
            {
                text += "gl_FragColor = " + baseColor + ";\n";
            }
            text += "}";
            return text;
        }
    }

    // ES is tested first; of the remaining versions only V_1_30 gets generic attributes, and every
    // other value gets the fixed-function family.
    std::string Vert(GLInfo::GLSLVersion version, bool textured, unsigned int numLights)
    {
        if (version == GLInfo::V_ES_1_00)
        {
            return Vert_ES_1_00(textured, numLights);
        }
        return version == GLInfo::V_1_30 ? Vert_1_30(textured, numLights) : Vert_Pre_1_30(version, textured, numLights);
    }

    // Dispatches exactly like Vert, so a pair built from the same arguments declares matching
    // hand-over names.
    std::string Frag(GLInfo::GLSLVersion version, bool textured, unsigned int numLights)
    {
        if (version == GLInfo::V_ES_1_00)
        {
            return Frag_ES_1_00(textured, numLights);
        }
        return version == GLInfo::V_1_30 ? Frag_1_30(textured, numLights) : Frag_Pre_1_30(version, textured, numLights);
    }
}
