// The movie's own clock: getTimer's milliseconds since the work began, so
// the time leaves out setting up the machine and loading the movie, as
// node's leaves out its start.
class Clock {
    public static function report(name:String, result:Int, t0:Int) {
        var ms = flash.Lib.getTimer() - t0;
        flash.Lib.trace(name + " " + result + " " + (ms / 1000));
    }
}
