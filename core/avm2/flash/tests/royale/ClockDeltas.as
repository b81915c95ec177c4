package {
import flash.display.Sprite;
import flash.utils.getTimer;
import flash.utils.setTimeout;
// Throttles and debouncers time calls with new Date() while the player's
// timers run by its clock: both must tell the same time, and no timer runs
// before its delay has passed by getTimer.
public class ClockDeltas extends Sprite {
    private var timerStart:int;
    private var dateStart:Number;

    public function ClockDeltas() {
        timerStart = getTimer();
        dateStart = new Date().getTime();
        setTimeout(waited, 100);
        setTimeout(function():void {
            trace("short timeout " + (getTimer() - timerStart >= 10 ? "on time" : "early"));
        }, 10);
    }

    private function waited():void {
        const byTimer:int = getTimer() - timerStart;
        const byDate:Number = new Date().getTime() - dateStart;
        trace("timer " + (byTimer > 0 ? "moved" : "stood") + ", date " +
              (Math.abs(byDate - byTimer) <= 1 ? "agrees" : "differs by " + (byDate - byTimer)) + ", " +
              (byTimer >= 100 ? "on time" : "early by " + (100 - byTimer)));
    }
}
}
