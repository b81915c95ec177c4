package linked {
import flash.display.MovieClip;
// Bound to a three-frame sprite; registers a frame script the way the
// authoring tool's generated classes do, after super() returned.
public class Strip extends MovieClip {
    public function Strip() {
        trace("strip in constructor: frames " + totalFrames + " children " + numChildren + " frame " + currentFrame);
        addFrameScript(1, frame2);
    }
    private function frame2():void {
        trace("strip frame script " + currentFrame + " children " + numChildren);
        stop();
    }
}
}
