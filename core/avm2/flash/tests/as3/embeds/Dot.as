package embeds {
import flash.display.BitmapData;

[Embed(source="dot.png")]
public class Dot extends BitmapData {
    public function Dot(width:int = 0, height:int = 0) {
        super(width, height);
    }
}
}
