package flash.display {
import __pennon__.stub_method;
import flash.accessibility.AccessibilityProperties;
import flash.geom.Vector3D;
import flash.events.EventDispatcher;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.geom.Transform;
public class DisplayObject extends EventDispatcher implements IBitmapDrawable {
    public function DisplayObject() {
        super();
    }
    public native function get alpha():Number;
    public native function set alpha(v:Number):void;
    public native function get blendMode():String;
    public native function set blendMode(v:String):void;
    public native function get width():Number;
    public native function set width(v:Number):void;
    public native function get height():Number;
    public native function set height(v:Number):void;
    public native function get scaleX():Number;
    public native function set scaleX(v:Number):void;
    public native function get scaleY():Number;
    public native function set scaleY(v:Number):void;
    public native function get scaleZ():Number;
    public native function set scaleZ(v:Number):void;
    public native function get x():Number;
    public native function set x(v:Number):void;
    public native function get y():Number;
    public native function set y(v:Number):void;
    public native function get z():Number;
    public native function set z(v:Number):void;
    public native function get rotation():Number;
    public native function set rotation(v:Number):void;
    public native function get rotationX():Number;
    public native function set rotationX(v:Number):void;
    public native function get rotationY():Number;
    public native function set rotationY(v:Number):void;
    public native function get rotationZ():Number;
    public native function set rotationZ(v:Number):void;
    public native function get scale9Grid():Rectangle;
    public native function set scale9Grid(v:Rectangle):void;
    public native function get name():String;
    public native function set name(v:String):void;
    public native function get parent():DisplayObjectContainer;
    public native function get root():DisplayObject;
    public native function get stage():Stage;
    public native function get visible():Boolean;
    public native function set visible(v:Boolean):void;
    public native function get metaData():Object;
    public native function set metaData(v:Object):void;
    public native function get mouseX():Number;
    public native function get mouseY():Number;
    public native function get loaderInfo():LoaderInfo;
    public native function get filters():Array;
    public native function set filters(v:Array):void;
    public native function get transform():Transform;
    public native function set transform(v:Transform):void;
    public native function get scrollRect():Rectangle;
    public native function set scrollRect(v:Rectangle):void;
    public native function get mask():DisplayObject;
    public native function set mask(v:DisplayObject):void;
    public native function get opaqueBackground():Object;
    public native function set opaqueBackground(v:Object):void;
    public native function get cacheAsBitmap():Boolean;
    public native function set cacheAsBitmap(v:Boolean):void;
    public native function hitTestPoint(x:Number, y:Number, shapeFlag:Boolean = false):Boolean;
    public native function hitTestObject(obj:DisplayObject):Boolean;
    public native function localToGlobal(point:Point):Point;
    public native function globalToLocal(point:Point):Point;
    public native function getBounds(targetCoordinateSpace:DisplayObject):Rectangle;
    public native function getRect(targetCoordinateSpace:DisplayObject):Rectangle;
    private var _accessibilityProperties:AccessibilityProperties;
    public function get accessibilityProperties():AccessibilityProperties {
        return this._accessibilityProperties;
    }
    public function set accessibilityProperties(value:AccessibilityProperties):void {
        this._accessibilityProperties = value;
    }
    public native function set blendShader(value:Shader):void;
    public function local3DToGlobal(point3d:Vector3D):Point {
        stub_method("flash.display.DisplayObject", "local3DToGlobal");
        return this.localToGlobal(new Point(point3d.x, point3d.y));
    }
    public function globalToLocal3D(point:Point):Vector3D {
        stub_method("flash.display.DisplayObject", "globalToLocal3D");
        var p:Point = this.globalToLocal(point);
        return new Vector3D(p.x, p.y, 0);
    }
}
}
