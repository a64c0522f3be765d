// Shape batch: collects the primitives of one shape as separate triangles
// and line segments and draws them with one array draw each. Strips, fans,
// polygons and quads become the same triangles GL would make of them, in
// the same order, and line strips and loops the same segments, so the
// pixels are those of the original primitives (less the triangles of no
// area, which have none). Inside a display list the
// arrays are copied into the list; one draw per shape also keeps GL's
// feedback and selection modes seeing every primitive (Mesa's feedback of a
// list that holds several draws in a row loses all but the first). A
// capture collects the triangles on the CPU instead, for the cheap batch.
#pragma once

#include <GL/gl.h>

#include <cmath>
#include <vector>

// Triangles of shapes collected on the CPU: three corners per triangle,
// three floats per corner, normals of unit length.
struct NPshapeTriangles {
    std::vector<float> points;
    std::vector<float> normals;
};

class NPshapeBatch {
public:
    // While `into` is set, draw() adds its triangles there, under the
    // modelview matrix current then, instead of sending them to GL, and
    // drops its lines; none sends to GL again.
    static void captureInto(NPshapeTriangles* into) { capture_ = into; }

    void begin(GLenum mode) {
        mode_ = mode;
        open_.clear();
    }
    void vertex(double nx, double ny, double nz, double x, double y, double z) {
        open_.push_back({{nx, ny, nz}, {x, y, z}});
    }
    // Ends the primitive begun last, adding its triangles or segments.
    void end() {
        const size_t n = open_.size();
        switch (mode_) {
            case GL_TRIANGLES:
                for (size_t i = 0; i + 2 < n; i += 3) triangle(i, i + 1, i + 2);
                break;
            case GL_TRIANGLE_STRIP:
                // Every other triangle of a strip is turned, so all keep the winding.
                for (size_t i = 0; i + 2 < n; ++i)
                    if (i % 2 == 0)
                        triangle(i, i + 1, i + 2);
                    else
                        triangle(i + 1, i, i + 2);
                break;
            case GL_TRIANGLE_FAN:
            case GL_POLYGON:
                for (size_t i = 1; i + 1 < n; ++i) triangle(0, i, i + 1);
                break;
            case GL_QUADS:
                for (size_t i = 0; i + 3 < n; i += 4) triangle(i, i + 1, i + 2), triangle(i, i + 2, i + 3);
                break;
            case GL_LINE_STRIP:
            case GL_LINE_LOOP:
                for (size_t i = 0; i + 1 < n; ++i) segment(i, i + 1);
                if (mode_ == GL_LINE_LOOP && n > 2) segment(n - 1, 0);
                break;
            default: break;
        }
        open_.clear();
    }
    // Draws what was collected and empties the batch.
    void draw() {
        if (capture_ != nullptr) {
            capture();
            return;
        }
        drawArrays(GL_TRIANGLES, &triangles_);
        drawArrays(GL_LINES, &lines_);
    }

private:
    struct Vertex {
        double normal[3];
        double point[3];
    };
    // A triangle with two corners at one point (a ball's pole, a cone's tip)
    // covers no pixel under any matrix, so GL is not sent it; a capture keeps
    // it, as its caller may move the corners apart along their normals.
    void triangle(size_t a, size_t b, size_t c) {
        if (capture_ == nullptr && (samePoint(a, b) || samePoint(b, c) || samePoint(a, c))) return;
        triangles_.insert(triangles_.end(), {open_[a], open_[b], open_[c]});
    }
    bool samePoint(size_t a, size_t b) const {
        const double* p = open_[a].point;
        const double* q = open_[b].point;
        return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
    }
    void segment(size_t a, size_t b) { lines_.insert(lines_.end(), {open_[a], open_[b]}); }
    void capture() {
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        for (const Vertex& v : triangles_) {
            const double* p = v.point;
            const double* n = v.normal;
            for (int r = 0; r < 3; ++r)
                capture_->points.push_back(float(m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]));
            // The shapes' matrices turn and scale evenly, so the turned normal, made unit again, is the one lit.
            double turned[3];
            for (int r = 0; r < 3; ++r) turned[r] = m[r] * n[0] + m[4 + r] * n[1] + m[8 + r] * n[2];
            const double length = std::sqrt(turned[0] * turned[0] + turned[1] * turned[1] + turned[2] * turned[2]);
            for (double t : turned) capture_->normals.push_back(float(length > 0.0 ? t / length : t));
        }
        triangles_.clear();
        lines_.clear();
    }
    static void drawArrays(GLenum mode, std::vector<Vertex>* vertices) {
        if (vertices->empty()) return;
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_DOUBLE, sizeof(Vertex), vertices->data()->point);
        glNormalPointer(GL_DOUBLE, sizeof(Vertex), vertices->data()->normal);
        glDrawArrays(mode, 0, static_cast<GLsizei>(vertices->size()));
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        vertices->clear();
    }

    inline static NPshapeTriangles* capture_ = nullptr;
    GLenum mode_ = GL_POINTS;
    std::vector<Vertex> open_;
    std::vector<Vertex> triangles_;
    std::vector<Vertex> lines_;
};
