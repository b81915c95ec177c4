// The movie LoaderPicks loads: its root itself draws, from 20,30 to 170,120.
class LoaderPicksChild {
    static function main() {
        var g = flash.Lib.current.graphics;
        g.beginFill(0x33AA55);
        g.drawRect(20, 30, 150, 90);
    }
}
