// The mascot as an articulated figure: a pose is a handful of joint angles and offsets, one row
// of the table per frame, and the figure is drawn from a pose alone.
#pragma once

#include <QPainter>

// "Left" and "right" are the picture's, not the figure's. Arm angles in degrees: 0 hangs down,
// 90 points sideways away from the body, 180 points straight up; an elbow angle is added to the
// arm's angle for the forearm (negative bends it back towards the body).
struct MascotPose {
    double hipX;     // pelvis shift, pixels
    double crouch;   // pelvis drop from standing, pixels (the knees bend to keep the feet down)
    double hipTilt;  // pelvis tilt, degrees, positive lowers the right hip
    double hipTurn;  // pelvis turn about the vertical, degrees (narrows the hips)
    double lean;     // torso lean, degrees, positive leans to the right
    double headTilt; // degrees, added to the lean
    double leftArm, leftElbow, rightArm, rightElbow;
    double leftFoot, rightFoot; // feet, pixels from the frame's centre line
};

constexpr int kMascotFrames = 16;

const MascotPose& mascotPose(int frame);

// Draws the whole figure for a 77 x 77 frame (the painter may be scaled for supersampling).
void drawMascot(QPainter& p, const MascotPose& pose);
