// The public Rendering and Simulation headers compiled after the system's
// gl.h, an order GLEW refuses for its own header: none of them may bring GLEW
// in, so users include them in any order.
// Nothing here runs: the file is checked by compiling it.

#include <GL/gl.h>

#include "Quarn/Rendering/Drawable.h"
#include "Quarn/Rendering/GLInfo.h"
#include "Quarn/Rendering/GPUVertexData.h"
#include "Quarn/Rendering/Light.h"
#include "Quarn/Rendering/LineSegmentCollection.h"
#include "Quarn/Rendering/Mesh.h"
#include "Quarn/Rendering/MeshUtility.h"
#include "Quarn/Rendering/Quarn_glew.h"
#include "Quarn/Rendering/RenderingState.h"
#include "Quarn/Rendering/Shader.h"
#include "Quarn/Rendering/ShaderController.h"
#include "Quarn/Rendering/ShaderLinkException.h"
#include "Quarn/Rendering/ShaderProgram.h"
#include "Quarn/Rendering/ShaderSourceStore.h"
#include "Quarn/Rendering/ShaderVariables.h"
#include "Quarn/Rendering/SingleDrawable.h"
#include "Quarn/Rendering/TransformationStack.h"
#include "Quarn/Rendering/Viewpoint.h"
#include "Quarn/Simulation/Scene.h"
#include "Quarn/Simulation/SceneManager.h"
#include "Quarn/Simulation/Window.h"
#include "Quarn/Simulation/WindowContext.h"
#include "Quarn/Simulation/WindowEventListener.h"

#include <type_traits>
#include <utility>

#ifdef __GLEW_H__
#error "a public Rendering or Simulation header includes GLEW"
#endif

// The headers name OpenGL objects and enumerations as unsigned int, which is
// what gl.h's GLuint and GLenum are.
static_assert(std::is_same_v<decltype(std::declval<const Quarn::Shader&>().GetName()), GLuint>);
static_assert(std::is_same_v<decltype(std::declval<const Quarn::GPUVertexData&>().GetBufferName()), GLuint>);
static_assert(std::is_same_v<decltype(Quarn::GPUVertexData::primitiveType), GLenum>);
