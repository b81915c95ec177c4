package flash.desktop {
import flash.filesystem.File;
public class NativeProcessStartupInfo {
    public function NativeProcessStartupInfo() {
    }
    public var arguments:Vector.<String>;
    public var executable:File;
    public var workingDirectory:File;
}
}
