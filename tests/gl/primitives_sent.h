// Primitives sent: how many primitives a piece of drawing sends the GL,
// counted by a query before any clipping, culling or colour mask. The file
// including this one defines GL_GLEXT_PROTOTYPES before its first GL header.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

template <typename Draw>
GLuint npPrimitivesSent(Draw&& draw) {
    GLuint query = 0, count = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}
