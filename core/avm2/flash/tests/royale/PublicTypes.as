package {
import flash.display.GraphicsShaderFill;
import flash.display.InteractiveObject;
import flash.display.Shader;
import flash.display.Sprite;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.filters.ShaderFilter;
import flash.geom.Vector3D;
import flash.media.Sound;
import flash.text.TextSnapshot;
import flash.text.engine.ContentElement;
import flash.text.engine.GroupElement;
import flash.text.engine.TabStop;
import flash.text.engine.TextBlock;
import flash.text.engine.TextElement;
// Overrides and typed reads of members with their public types.
public class PublicTypes extends Sprite {
    public function PublicTypes() {
        var s:Sound = new LongSound();
        var n:Number = s.length;
        var loaded:uint = s.bytesLoaded;
        var total:int = s.bytesTotal;
        var plain:Number = new Sound().length;
        trace("sound " + n + " " + loaded + " " + total + " plain " + plain);
        var e:MouseEvent = new MouseEvent("rollOver", true, false, 3, 4, this);
        var io:InteractiveObject = e.relatedObject;
        var copy:MouseEvent = e.clone() as MouseEvent;
        trace("related " + (io == this) + " " + (copy.relatedObject == this) + " " + e.localY);
        var fill:GraphicsShaderFill = new GraphicsShaderFill();
        var sh:Shader = fill.shader;
        var filter:ShaderFilter = new ShaderFilter(sh);
        trace("shader " + sh + " " + filter.shader);
        var v:Vector3D = new Vector3D(3, 4, 0);
        var l:Number = v.length;
        var before:Number = v.normalize();
        var key:KeyboardEvent = new KeyboardEvent("keyDown", true, false, 65, 65);
        key.updateAfterEvent();
        trace("key " + key.keyCode + " updated");
        var block:TextBlock = new TextBlock(null, new <TabStop>[new TabStop("start", 10), new TabStop("end", 40)]);
        var stops:Vector.<TabStop> = block.tabStops;
        var group:GroupElement = new GroupElement(new <ContentElement>[new TextElement("ab"), new TextElement("cd")]);
        var taken:Vector.<ContentElement> = group.replaceElements(0, 1, null);
        trace("tabs " + stops.length + " " + stops[1].position + " taken " + taken.length + " " +
              TextElement(taken[0]).text + " left " + group.elementCount);
        var snapshot:TextSnapshot = textSnapshot;
        trace("snapshot " + snapshot);
        try {
            trace(stage.textSnapshot);
        } catch (err:Error) {
            trace("stage snapshot threw " + err.errorID);
        }
        try {
            stage.transform = null;
        } catch (err:Error) {
            trace("stage transform threw " + err.errorID);
        }
        trace("vector " + l + " " + before + " " + v.x + " " + v.y + " " + Vector3D.angleBetween(Vector3D.X_AXIS, Vector3D.Y_AXIS) * 2 / Math.PI);
    }
}
}
import flash.media.Sound;
class LongSound extends Sound {
    override public function get length():Number { return 99.5; }
    override public function get bytesLoaded():uint { return 3; }
    override public function get bytesTotal():int { return 4; }
}
