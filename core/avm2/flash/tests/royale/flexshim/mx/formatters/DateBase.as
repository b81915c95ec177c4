package mx.formatters {
// The Flex SDK's English date names.
public class DateBase {
    public static var dayNamesLong:Array = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];
    public static var dayNamesShort:Array = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
    public static var monthNamesLong:Array = ["January", "February", "March", "April", "May", "June", "July", "August",
        "September", "October", "November", "December"];
    public static var monthNamesShort:Array = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
    public static var timeOfDay:Array = ["AM", "PM"];
}
}
