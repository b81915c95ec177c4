package flash.net {
public class Responder {
    public function Responder(result:Function, status:Function = null) {
        this.init(result, status);
    }
    private native function init(result:Function, status:Function):void;
}
}
