// A context's driverInfo, as a movie reads it to choose its detail.
class Stage3DDriverInfo {
    static function main() {
        var s:Dynamic = flash.Lib.current.stage.stage3Ds[0];
        s.addEventListener("context3DCreate", function(_) {
            var c:Dynamic = s.context3D;
            flash.Lib.trace("driverInfo " + c.driverInfo);
        });
        s.addEventListener("error", function(e) flash.Lib.trace("error " + e.text));
        s.requestContext3D();
    }
}
