package {
import flash.accessibility.AccessibilityProperties;
import flash.display.MorphShape;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.FullScreenEvent;
import flash.events.MouseEvent;
import flash.events.SampleDataEvent;
import flash.events.TransformGestureEvent;
import flash.media.Camera;
import flash.media.Microphone;
import flash.media.Sound;
import flash.utils.ByteArray;
public class EventsAndDevices extends Sprite {
    public function EventsAndDevices() {
        var full:FullScreenEvent = new FullScreenEvent(FullScreenEvent.FULL_SCREEN, false, false, true, true);
        trace(full + " " + (full.clone() as FullScreenEvent).fullScreen + " " + full.activating);
        var bytes:ByteArray = new ByteArray();
        var data:SampleDataEvent = new SampleDataEvent(SampleDataEvent.SAMPLE_DATA, false, false, 4096, bytes);
        trace(data.type + " " + data.position + " " + (data.clone() as SampleDataEvent).data.length);
        var zoom:TransformGestureEvent = new TransformGestureEvent(TransformGestureEvent.GESTURE_ZOOM, true, false,
                                                                   "update", 1, 2, 1.5, 0.5);
        trace(zoom.type + " " + zoom.bubbles + " " + zoom.phase + " " + zoom.localX + " " + zoom.scaleX + " " +
              zoom.scaleY + " " + zoom.ctrlKey);
        trace("camera " + Camera.isSupported + " " + Camera.getCamera() + " microphone " + Microphone.getMicrophone());
        trace("morph " + (MorphShape != null) + " sound " + (new Sound() is Sound));
        var click:MouseEvent = new MouseEvent(MouseEvent.RIGHT_CLICK, true, false, 3, 4, null, false, false, false,
                                              false, 0, true, false, 2);
        trace(Event.MOUSE_LEAVE + " " + click.type + " " + click.commandKey + " " +
              (click.clone() as MouseEvent).clickCount + " " + click.movementX);
        var first:Sprite = new Sprite(), second:Sprite = new Sprite();
        var named:AccessibilityProperties = new AccessibilityProperties();
        named.name = "first";
        first.accessibilityProperties = named;
        trace("accessibility " + first.accessibilityProperties.name + " " + second.accessibilityProperties);
    }
}
}
