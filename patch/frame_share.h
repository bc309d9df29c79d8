// The real time the patch run's states may spend in one frame, one share for all of them: states that follow
// each other within a frame split it, so a state that hands over leaves the next what is left of it.
#pragma once

namespace CommonGameModule::Patch {

// A scope of work against the frame's share. Scopes opened inside one another (a state entered from the
// pieces of the one before) are one scope: the inner one spends what the outer one left.
class FrameShare {
public:
    // The share is this part of the frame's real time (6 ms at 60 frames a second), at least Least and at
    // most Most: every second of a run then gives its states the same time at any frame rate, so the end
    // of a run takes about the same wall time at 30 frames a second as at 120.
    static inline double FramePart = 0.36;
    static inline double Least = 0.002, Most = 0.012;

    FrameShare();
    ~FrameShare();
    FrameShare(const FrameShare&) = delete;
    FrameShare& operator=(const FrameShare&) = delete;

    // Whether time is left of the frame's share for another piece, and within most seconds of it (a state's
    // own bound; 0 gives one piece a frame).
    bool Left(double most) const;

    // The frame's share in seconds.
    static double Seconds();
    // Real time in seconds (whatever clock the frames run on).
    static double Now();

private:
    // When the frame's share began as this scope sees it: now less what earlier scopes of the frame spent.
    double m_Start;
};

}  // namespace CommonGameModule::Patch
