nums.sort(Array.NUMERIC);
result = nums[0] + " " + nums[99999];
