// GL test fixture: one hidden freeglut window per test binary, its context
// current for every test. freeglut is initialised once per process (its
// shape functions refuse to run before that).
#pragma once

#include <GL/freeglut.h>
#include <gtest/gtest.h>

inline int npTestWindow() {
    static const int window = [] {
        int argc = 1;
        char name[] = "quor_gl_tests";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowSize(256, 256);
        const int id = glutCreateWindow("quor test");
        glutDisplayFunc([] {});
        glutHideWindow();
        glutMainLoopEvent();
        return id;
    }();
    glutSetWindow(window);
    return window;
}

// Every GL test derives from this: the shared window is current in SetUp.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override { npTestWindow(); }
};
