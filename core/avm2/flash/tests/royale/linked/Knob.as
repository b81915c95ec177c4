package linked {
import flash.display.SimpleButton;
// Bound to a library button whose up and hit states are the rectangle.
public class Knob extends SimpleButton {}
}
