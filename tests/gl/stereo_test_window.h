// One hidden double-buffered window for the stereo tests of this binary.
#pragma once

#include <GL/freeglut.h>

inline void stereoTestWindow() {
    static bool made = false;
    if (made) return;
    made = true;
    int argc = 1;
    char name[] = "quor_gl_tests";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(64, 48);
    glutCreateWindow("Quor");
    glutHideWindow();
}
