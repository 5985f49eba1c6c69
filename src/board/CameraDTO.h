#pragma once

namespace mosaro {

// The camera record of a scene document: the board point at the view's centre and the zoom,
// stored as found (the reader clamps the zoom).
struct CameraDTO
{
    double cx = 0;
    double cy = 0;
    double zoom = 1;

    friend bool operator==(const CameraDTO&, const CameraDTO&) = default;
};

} // namespace mosaro
